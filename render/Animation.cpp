/*
 * Defines the track base's constructor and its virtual destructor, which lets a track be deleted
 * through a base pointer.
 */
#include "render/Animation.h"

Animation::Animation() = default;
Animation::~Animation() = default;
