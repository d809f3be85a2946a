#include "home_page_state.h"

#include "core/service_registry.h"

HomePageState::HomePageState(QObject *parent)
    : QObject(parent), m_headLogic(ServiceRegistry::instance().findOrPut<HeadLogic>())
{ }
