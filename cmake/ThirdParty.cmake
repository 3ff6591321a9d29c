# External libraries from Debian's packages, and luabind compiled from
# Debian's source package (fetched by scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS thread)
if(ORVELLE_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ORVELLE_BENCH)
  find_package(benchmark REQUIRED)
endif()

pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)

if(NOT LUABIND_SOURCE_DIR)
  if(DEFINED ENV{ORVELLE_CACHE})
    set(_cache $ENV{ORVELLE_CACHE})
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_cache $ENV{XDG_CACHE_HOME}/orvelle)
  else()
    set(_cache $ENV{HOME}/.cache/orvelle)
  endif()
  set(LUABIND_SOURCE_DIR ${_cache}/luabind CACHE PATH "luabind 0.9.1 sources")
endif()
if(NOT EXISTS ${LUABIND_SOURCE_DIR}/src/class.cpp)
  message(FATAL_ERROR "luabind sources not found in ${LUABIND_SOURCE_DIR}: run scripts/install-deps.sh")
endif()

set(LUABIND_NO_ERROR_CHECKING OFF)
set(LUABIND_NO_EXCEPTIONS OFF)
set(LUABIND_CPLUSPLUS_LUA OFF)
set(LUABIND_USE_NOEXCEPT ON)
set(LUABIND_NOT_THREADSAFE OFF)
set(LUABIND_DYNAMIC_LINK OFF)
set(LUABIND_NO_SCOPED_ENUM OFF)
configure_file(${LUABIND_SOURCE_DIR}/build_information.hpp.cmake_in
  ${CMAKE_BINARY_DIR}/luabind-config/luabind/build_information.hpp)
file(GLOB _luabind_sources ${LUABIND_SOURCE_DIR}/src/*.cpp)
add_library(luabind STATIC ${_luabind_sources})
target_include_directories(luabind SYSTEM PUBLIC ${LUABIND_SOURCE_DIR} ${CMAKE_BINARY_DIR}/luabind-config)
target_compile_definitions(luabind PUBLIC LUABIND_USE_CXX11 BOOST_BIND_GLOBAL_PLACEHOLDERS)
target_compile_options(luabind PRIVATE -w)
# Its sources share most of their headers: compiled in two batches they
# parse them twice instead of once per source.
set_target_properties(luabind PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 11)
target_link_libraries(luabind PUBLIC PkgConfig::LUA51 Boost::boost)

find_package(SDL2 REQUIRED)
# The window layer's X error handler and its wait on the X connection.
find_package(X11 REQUIRED)

# Video: VP8 in IVF files, Theora in Ogg files (the encoders only for the
# tests' fixtures).
pkg_check_modules(VPX REQUIRED IMPORTED_TARGET vpx)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
pkg_check_modules(THEORADEC REQUIRED IMPORTED_TARGET theoradec)
pkg_check_modules(THEORAENC REQUIRED IMPORTED_TARGET theoraenc)
# The usage statistics sender.
find_package(CURL REQUIRED)
# XML documents of the application layer (the UTF-8 build).
find_package(pugixml REQUIRED)
# The statistics sender's network library (HTTPS through OpenSSL).
find_package(CURL REQUIRED)

# Picture files: PNG, JPEG, WebP and JPEG 2000.
find_package(PNG REQUIRED)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)

# System fonts: FreeType with fontconfig.
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)

# Sound decoding: Ogg Vorbis (and its encoder, for test fixtures), MPEG
# audio and tracker modules.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
