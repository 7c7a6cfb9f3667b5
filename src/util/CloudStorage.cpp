// The installed cloud storage.
#include "util/CloudStorage.h"

#include <atomic>

namespace Util
{
namespace
{
std::atomic<CloudStorage*> g_storage{nullptr};
}

CloudStorage* GetCloudStorage()
{
    return g_storage.load(std::memory_order_acquire);
}

void SetCloudStorage(CloudStorage* storage)
{
    // The release store pairs with the acquire load in GetCloudStorage, so a reader sees the
    // storage fully built.
    g_storage.store(storage, std::memory_order_release);
}
} // namespace Util
