// FFmpeg's capture devices (x11grab) live in libavdevice, which pulls in some
// eighty more shared libraries (SDL, PulseAudio, JACK, OpenAL ...). Linking it
// would make every run of the program pay for loading them, recording or not;
// it is loaded here the first time a recording asks for a device instead.
#pragma once

#include <string>

// Loads libavdevice and registers its devices with libavformat, once per
// process. Returns an empty string on success, otherwise why it failed.
std::string RegisterCaptureDevices();
