#pragma once

#include <atomic>
#include <mutex>
#include <shared_mutex>

// The running instance of a class, published by whoever starts it and
// withdrawn before it ends; null while none runs.
namespace currentinstance {

template <typename T>
std::atomic<T*>& slot()
{
    static std::atomic<T*> instance{nullptr};
    return instance;
}

// Held shared by a use, exclusively by a withdrawal.
template <typename T>
std::shared_mutex& guard()
{
    static std::shared_mutex mutex;
    return mutex;
}

template <typename T>
T* get()
{
    return slot<T>().load();
}

// Calls f with the instance, which cannot be withdrawn (and so not end)
// until f returns; false when none runs.
template <typename T, typename F>
bool use(F&& f)
{
    std::shared_lock<std::shared_mutex> lock(guard<T>());
    T* instance = slot<T>().load();
    if (instance == nullptr) {
        return false;
    }
    f(*instance);
    return true;
}

template <typename T>
void publish(T* instance)
{
    slot<T>().store(instance);
}

// Withdraws the instance only if it is still the published one; returns
// once no use of it is under way.
template <typename T>
void withdraw(T* instance)
{
    std::unique_lock<std::shared_mutex> lock(guard<T>());
    slot<T>().compare_exchange_strong(instance, nullptr);
}

}  // namespace currentinstance
