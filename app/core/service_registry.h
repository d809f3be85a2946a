// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>
#include <map>
#include <memory>
#include <typeindex>

// A controller lives in the process-wide registry, found by its type. The registry runs its init
// hook when it is registered and its close hook when it is removed.
class Controller : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    friend class ServiceRegistry;
    virtual void onInit() { }
    virtual void onClose() { }
};

class ServiceRegistry
{
public:
    static ServiceRegistry &instance();

    // Registers `controller` unless a controller of type T is registered already; either way
    // returns the registered instance (a duplicate is dropped without running its hooks).
    template<typename T> T *put(std::unique_ptr<T> controller)
    {
        if (T *existing = find<T>())
            return existing;
        T *raw = controller.get();
        m_controllers.emplace(std::type_index(typeid(T)), std::move(controller));
        static_cast<Controller *>(raw)->onInit();
        return raw;
    }

    // The registered instance, or a new one registered now.
    template<typename T, typename... Args> T *findOrPut(Args &&...args)
    {
        if (T *existing = find<T>())
            return existing;
        return put(std::make_unique<T>(std::forward<Args>(args)...));
    }

    template<typename T> T *find() const
    {
        auto it = m_controllers.find(std::type_index(typeid(T)));
        return it == m_controllers.end() ? nullptr : static_cast<T *>(it->second.get());
    }

    // Runs the close hook and destroys the controller. Returns whether one was registered.
    template<typename T> bool remove() { return removeByType(std::type_index(typeid(T))); }

    // Removes every controller (the end of a test).
    void clear();

private:
    bool removeByType(std::type_index type);

    std::map<std::type_index, std::unique_ptr<Controller>> m_controllers;
};
