#pragma once

// The audio and video playback package's video view.

#include "platform/modules/Module.h"

namespace packages {

class VideoViewModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "VideoViewModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeVideoView", {"enterFullScreen", "leaveFullScreen"}, {"onPlaybackStatus", "onFullScreenChange"}};
    }
};

} // namespace packages
