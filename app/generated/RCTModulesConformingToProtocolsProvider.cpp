#include "app/generated/RCTModulesConformingToProtocolsProvider.h"

// The accessors are inline in the header: after the first call each is a guard test and one load.
