#pragma once

#include <atomic>

// The running instance of a class, published by whoever starts it and
// withdrawn before it ends; null while none runs.
namespace currentinstance {

template <typename T>
std::atomic<T*>& slot()
{
    static std::atomic<T*> instance{nullptr};
    return instance;
}

template <typename T>
T* get()
{
    return slot<T>().load();
}

template <typename T>
void publish(T* instance)
{
    slot<T>().store(instance);
}

// Withdraws the instance only if it is still the published one.
template <typename T>
void withdraw(T* instance)
{
    slot<T>().compare_exchange_strong(instance, nullptr);
}

}  // namespace currentinstance
