// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "service_registry.h"

ServiceRegistry &ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}

bool ServiceRegistry::removeByType(std::type_index type)
{
    auto node = m_controllers.extract(type);
    if (node.empty())
        return false;
    node.mapped()->onClose();
    // Later events may still refer to it (a coroutine resuming, a queued signal): delete it only
    // once control is back in the event loop; QPointer guards see it gone from then on.
    node.mapped().release()->deleteLater();
    return true;
}

void ServiceRegistry::clear()
{
    while (!m_controllers.empty())
        removeByType(m_controllers.begin()->first);
}
