#pragma once

#include "data/database_port.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace data {

// The installed data-access layer: the database engines it offers, by
// provider name. Connections are created through it; when it is missing,
// creating a connection fails.
class DataAccessLayer {
public:
    using EngineFactory = std::function<std::shared_ptr<DatabaseEngine>()>;

    void registerProvider(const QString& provider, EngineFactory factory);
    // nullptr when no engine answers to the name (compared ignoring case).
    std::shared_ptr<DatabaseEngine> engineFor(const QString& provider) const;

private:
    std::vector<std::pair<QString, EngineFactory>> providers_;
};

// The layer in force, with the built-in providers; nullptr when it has been
// removed (tests of a system without it).
DataAccessLayer* installedDataAccessLayer();
// Replaces the layer in force (nullptr: none installed); returns the old one.
std::shared_ptr<DataAccessLayer> installDataAccessLayer(std::shared_ptr<DataAccessLayer> layer);
// A layer with the built-in providers (the Jet 4.0 file engine).
std::shared_ptr<DataAccessLayer> makeStandardDataAccessLayer();

}  // namespace data
