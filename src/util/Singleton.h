// The one way a process-wide service is declared, made, reached and ended.
//
//   class ObjectManager : public Singleton<ObjectManager> { ... };
//   ObjectManager::Create();                  // its owner: a module step, a tool, a test
//   ObjectManager::GetInstance()->...;        // everyone else; null outside Create..Destroy
//   ObjectManager::Destroy();
//
// The owners are the module tables (shell/Modules.cpp): they decide the order in which the
// services are made and, backwards, ended. Main thread only.
#pragma once

#include <memory>
#include <utility>

template <class T> class Singleton
{
public:
    // Makes the instance from the arguments. A second Create is refused: it answers false and
    // the instance that exists stays (the arguments are not used).
    static bool Create()
    {
        if (s_instance)
            return false;
        s_instance = new T();
        return true;
    }
    template <class... Args> static bool Create(Args&&... args)
    {
        if (s_instance)
            return false;
        s_instance = new T(std::forward<Args>(args)...);
        return true;
    }
    // Takes an instance made by the caller (of a class derived from T, or with a test's
    // collaborators). Refused like Create: false, and the offered instance is deleted.
    static bool Install(std::unique_ptr<T> instance)
    {
        if (s_instance || !instance)
            return false;
        s_instance = instance.release();
        return true;
    }
    // Deletes the instance, if any; GetInstance still answers it while its destructor runs.
    // Always true (the module tables take it as a finalize step).
    static bool Destroy()
    {
        delete s_instance;
        s_instance = nullptr;
        return true;
    }
    static T* GetInstance() { return s_instance; }
    static bool Exists() { return s_instance != nullptr; }

    // Makes an instance the singleton for the scope's life, whether or not one exists, and
    // puts the one before it back afterwards (tests and tools that bring their own).
    class Scope
    {
    public:
        explicit Scope(std::unique_ptr<T> instance)
            : m_instance(std::move(instance)), m_previous(s_instance)
        {
            s_instance = m_instance.get();
        }
        ~Scope() { s_instance = m_previous; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        T* Get() const { return m_instance.get(); }

    private:
        std::unique_ptr<T> m_instance;
        T* m_previous;
    };

protected:
    Singleton() = default;
    ~Singleton() = default;
    Singleton(const Singleton&) = default;
    Singleton& operator=(const Singleton&) = default;

private:
    // A plain pointer, not a static unique_ptr: an instance its owner never ended is left
    // alone at exit rather than destroyed after the services it uses.
    static inline T* s_instance = nullptr;
};
