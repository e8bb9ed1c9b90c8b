# Shared build rules. Every subsystem folder is an OBJECT library: the
# executable and every test binary take all engine objects directly, so the
# XML loaders that register themselves from static initialisers are never
# dropped by the linker the way unreferenced archive members would be.

find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(Threads REQUIRED)

set(KES_WARNINGS -Wall -Wextra)
# GCC's "undefined" leaves out float-cast-overflow, which clang's takes in:
# named here, a float too large for its integer stops the tests as every
# other undefined operation does.
set(KES_SANITIZE_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)

# Compile and link options shared by every target of ours.
add_library(kes_options INTERFACE)
target_compile_options(kes_options INTERFACE ${KES_WARNINGS})
target_include_directories(kes_options INTERFACE ${PROJECT_SOURCE_DIR})
if(KES_SANITIZE)
  target_compile_options(kes_options INTERFACE ${KES_SANITIZE_FLAGS})
  target_link_options(kes_options INTERFACE ${KES_SANITIZE_FLAGS})
endif()
if(KES_FUZZ)
  target_compile_options(kes_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(kes_options INTERFACE -fsanitize=address,undefined)
endif()

set(KES_SUBSYSTEMS "" CACHE INTERNAL "")

# kes_subsystem(name): the folder's sources become the object library kes_<name>.
function(kes_subsystem name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(kes_${name} OBJECT ${srcs})
  target_link_libraries(kes_${name} PUBLIC kes_options PkgConfig::SDL2 PkgConfig::TINYXML)
  target_include_directories(kes_${name} PRIVATE ${PNG_INCLUDE_DIRS} ${JPEG_INCLUDE_DIRS}
      ${CURL_INCLUDE_DIRS})
  set(KES_SUBSYSTEMS ${KES_SUBSYSTEMS} ${name} CACHE INTERNAL "")
endfunction()

# kes_link_engine(target): link every engine object and the libraries they use.
function(kes_link_engine target)
  foreach(sub IN LISTS KES_SUBSYSTEMS)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:kes_${sub}>)
  endforeach()
  target_link_libraries(${target} PRIVATE kes_options PkgConfig::SDL2 PkgConfig::TINYXML
      OpenGL::GL PNG::PNG JPEG::JPEG ZLIB::ZLIB CURL::libcurl Threads::Threads ${CMAKE_DL_LIBS})
endfunction()
