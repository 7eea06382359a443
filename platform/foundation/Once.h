#pragma once

// dispatch_once: runs a block exactly once per process, from any thread; callers that arrive while
// it runs wait for it. Registries keep their built values in function-local statics, which give the
// same guarantee and a cheaper test on later calls; this is for a once-only action.

#include <mutex>

namespace foundation {

using OnceToken = std::once_flag;

template <typename Block>
void dispatchOnce(OnceToken& token, Block&& block)
{
    std::call_once(token, std::forward<Block>(block));
}

} // namespace foundation
