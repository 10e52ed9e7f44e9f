/*
 * Keeps the process-wide data-access layer and resolves provider names to engines. The layer is
 * built with the standard providers on first use and can be swapped through
 * installDataAccessLayer.
 */
#include "data/data_access.h"

#include "data/jet_provider.h"

namespace data {

void DataAccessLayer::registerProvider(const QString& provider, EngineFactory factory)
{
    // Names are not checked for repeats; engineFor returns the first match.
    providers_.emplace_back(provider, std::move(factory));
}

std::shared_ptr<DatabaseEngine> DataAccessLayer::engineFor(const QString& provider) const
{
    for (const auto& [name, factory] : providers_) {
        // The factory runs on every lookup, so each call may yield a new engine.
        if (name.compare(provider, Qt::CaseInsensitive) == 0) return factory();
    }
    return nullptr;
}

namespace {
std::shared_ptr<DataAccessLayer>& currentLayer()
{
    static std::shared_ptr<DataAccessLayer> layer = makeStandardDataAccessLayer();
    return layer;
}
}  // namespace

DataAccessLayer* installedDataAccessLayer() { return currentLayer().get(); }

std::shared_ptr<DataAccessLayer> installDataAccessLayer(std::shared_ptr<DataAccessLayer> layer)
{
    std::swap(currentLayer(), layer);
    return layer;
}

std::shared_ptr<DataAccessLayer> makeStandardDataAccessLayer()
{
    auto layer = std::make_shared<DataAccessLayer>();
    registerJetProvider(*layer);
    return layer;
}

}  // namespace data
