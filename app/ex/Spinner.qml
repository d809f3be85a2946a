import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Corvasse

// The indeterminate circular progress indicator, in the theme's primary colour.
BusyIndicator {
    id: spinner
    implicitWidth: 40
    implicitHeight: 40
    running: true

    contentItem: Item {
        implicitWidth: spinner.implicitWidth
        implicitHeight: spinner.implicitHeight
        visible: spinner.running

        Shape {
            id: ring
            anchors.fill: parent
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeColor: UiTheme.primary
                strokeWidth: 4
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: ring.width / 2
                    centerY: ring.height / 2
                    radiusX: ring.width / 2 - 3
                    radiusY: ring.height / 2 - 3
                    startAngle: 0
                    sweepAngle: 270
                }
            }
            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 1100
                loops: Animation.Infinite
                running: spinner.running
            }
        }
    }
}
