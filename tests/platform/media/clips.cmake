# test_clips: the clip maker shared by tests and benchmarks of every folder.
# Included from tests/platform/media and bench/platform/media, whichever
# comes first defines it.
if(NOT TARGET test_clips)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CLIP_FFMPEG REQUIRED IMPORTED_TARGET GLOBAL libavformat libavcodec libavutil libswscale)
  add_library(test_clips STATIC ${PROJECT_SOURCE_DIR}/tests/platform/media/clip_maker.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/media/colour_clip.cpp)
  target_include_directories(test_clips PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(test_clips PUBLIC PkgConfig::CLIP_FFMPEG)
endif()
