#pragma once

// Internal to the foundation library: lets Sandbox::set drop the standard instances that were built
// from the previous sandbox, so that the next use builds them from the new one.

namespace foundation::detail {

void resetStandardUserDefaults();
void resetMainBundle();

} // namespace foundation::detail
