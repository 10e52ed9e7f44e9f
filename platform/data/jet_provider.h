#pragma once

namespace data {

class DataAccessLayer;

// The provider name under which the Jet 4.0 file engine is offered.
inline constexpr const char* kJetProviderName = "Microsoft.Jet.OLEDB.4.0";

// Offers the Jet 4.0 file engine under kJetProviderName.
void registerJetProvider(DataAccessLayer& layer);

}  // namespace data
