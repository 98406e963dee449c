#pragma once
// GIF files as animations: read frame by frame with each frame's own delay, composed as a viewer
// shows them (disposal and transparency applied), and written with a palette per frame.
#include <memory>
#include <string>

#include "src/core/animation.h"

namespace vantorel::gif_recorder {

std::unique_ptr<AnimationSource> open_gif_animation(const std::string& path);
std::unique_ptr<AnimationWriter> create_gif_animation(const std::string& path);

}  // namespace vantorel::gif_recorder
