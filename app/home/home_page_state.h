#pragma once

#include "home/head/head_logic.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

// The home screen's state: registers the screen's controllers when the screen is created and
// hands them to the view.
class HomePageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HeadLogic *headLogic READ headLogic CONSTANT)

public:
    explicit HomePageState(QObject *parent = nullptr);

    HeadLogic *headLogic() const { return m_headLogic; }

private:
    QPointer<HeadLogic> m_headLogic;
};
