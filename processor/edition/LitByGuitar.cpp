/*
 * Keeps one atomic flag per product key and fills it from the settings store on the first request.
 */
#include "processor/edition/LitByGuitar.h"

#include "appkit/SettingsStore.h"
#include "processor/edition/Product.h"
#include "resources/SettingsKeys.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace meridian
{
std::atomic<bool>* viewLitByGuitar (const Product& product)
{
    static std::mutex registryLock;
    static std::map<std::string, std::unique_ptr<std::atomic<bool>>> flags;

    // Held through lookup and creation, so two first callers cannot make two flags. Reading the
    // returned flag needs no lock.
    const std::lock_guard<std::mutex> guard (registryLock);
    auto& flag = flags[std::string (product.key)];
    if (flag == nullptr)
    {
        const auto value = quillmark::appkit::SettingsStore::forProductKey (product.keyText()).get (
            settingsKeys::view_lit_by_guitar, product.litByGuitarDefault);
        flag = std::make_unique<std::atomic<bool>> (static_cast<bool> (value));
    }
    return flag.get();
}
} // namespace meridian
