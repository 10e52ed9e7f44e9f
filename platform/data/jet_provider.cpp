#include "data/jet_provider.h"
#include "data/data_access.h"
namespace data {
void registerJetProvider(DataAccessLayer&) {}  // TEMPORARY
}
