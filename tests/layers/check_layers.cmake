# Preprocesses a one-line file that includes a header, with the include path
# a layer's target really gets, and checks what each layer may and may not
# see. Run by CTest:
#   cmake -DCXX=<compiler> -DROOTS=<generated roots file> -DWORK=<dir> -DSOURCE=<project root>
#         -P check_layers.cmake
# The roots file sets roots_<target> to the target's include directories.
# An include spelled from the including file's folder ("../nodes/sprite.h")
# would get round the roots, so none is allowed in the layers' sources.
include(${ROOTS})

# target | header | "sees" or "blind"
set(cases
  "mm_rt_base|engine/base/log.h|sees"
  "mm_rt_base|engine/core/node.h|blind"
  "mm_rt_base|engine/services/services.h|blind"
  "mm_rt_core|engine/core/director.h|sees"
  "mm_rt_core|engine/actions/action.h|sees"
  "mm_rt_core|engine/services/services.h|sees"
  "mm_rt_core|engine/nodes/sprite.h|blind"
  "mm_rt_core|engine/actions/actions.h|blind"
  "mm_rt_core|engine/services/service_detail.h|blind"
  "mm_rt_nodes|engine/nodes/sprite.h|sees"
  "mm_rt_nodes|engine/services/service_detail.h|blind"
  "mm_rt_services|engine/core/director.h|sees"
  "mm_rt_services|engine/nodes/sprite.h|blind"
  "mm_engine_core|engine/nodes/menu.h|sees"
  "mm_engine_core|engine/skeleton/skeleton.h|blind"
  "mm_engine_core|engine/drivers/headless/headless_driver.h|blind"
  "mm_engine_core|shell/Globals.h|blind"
  "mm_engine_core|Classes/shell/Globals.h|blind"
  "mm_engine_core|host/runner/harness.h|blind"
  "mm_engine_particles|engine/particles/particle_system.h|sees"
  "mm_engine_particles|engine/skeleton/skeleton.h|blind"
  "mm_driver_headless|engine/drivers/headless/headless_driver.h|sees"
  "mm_driver_headless|shell/Globals.h|blind"
  "mm_driver_headless|host/runner/harness.h|blind"
  "mm_driver_sdl|engine/drivers/sdl/sdl_render_driver.h|sees"
  "mm_driver_sdl|shell/Globals.h|blind"
  "mm_game|shell/Globals.h|sees"
  "mm_game|engine/skeleton/skeleton.h|sees"
  "mm_game|engine/particles/particle_system.h|sees"
  "mm_game|Classes/shell/Globals.h|blind"
  "mm_game|engine/drivers/headless/headless_driver.h|blind"
  "mm_game|engine/drivers/sdl/sdl_render_driver.h|blind"
  "mm_game|host/runner/harness.h|blind"
  "mm_runner|host/runner/harness.h|sees"
  "mm_runner|platform/HostBridge.h|sees"
  "mm_runner|engine/drivers/headless/headless_driver.h|sees"
  "mm_runner|Classes/platform/HostBridge.h|blind"
  "mm_runner|host/desktop/options.h|blind"
  "merrymend-window|host/desktop/options.h|sees"
  "merrymend-window|engine/drivers/sdl/sdl_render_driver.h|sees")

file(MAKE_DIRECTORY ${WORK})
set(failures "")
set(checked 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 target)
  list(GET parts 1 header)
  list(GET parts 2 expect)
  if(NOT DEFINED roots_${target})
    # A target this configuration does not build (the window driver).
    continue()
  endif()
  set(flags "")
  foreach(dir IN LISTS roots_${target})
    list(APPEND flags "-I${dir}")
  endforeach()
  string(MAKE_C_IDENTIFIER "${target}_${header}" stem)
  set(probe ${WORK}/${stem}.cpp)
  file(WRITE ${probe} "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -E ${flags} ${probe} -o ${WORK}/${stem}.i
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  math(EXPR checked "${checked} + 1")
  if(expect STREQUAL "sees" AND NOT rc EQUAL 0)
    string(APPEND failures "${target} should see ${header}:\n${err}\n")
  elseif(expect STREQUAL "blind")
    if(rc EQUAL 0)
      string(APPEND failures "${target} reaches ${header}, which is above it\n")
    elseif(NOT err MATCHES "${header}: No such file")
      string(APPEND failures "${target} including ${header} failed for another reason:\n${err}\n")
    endif()
  endif()
endforeach()
file(GLOB_RECURSE sources ${SOURCE}/engine/*.cpp ${SOURCE}/engine/*.h ${SOURCE}/Classes/*.cpp
  ${SOURCE}/Classes/*.h ${SOURCE}/host/*.cpp ${SOURCE}/host/*.h)
foreach(source IN LISTS sources)
  file(STRINGS ${source} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*\"\\.\\./")
  if(climbing)
    string(APPEND failures "${source} includes from a folder up: ${climbing}\n")
  endif()
endforeach()
if(checked LESS 30)
  string(APPEND failures "only ${checked} cases ran: the roots file lacks targets\n")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "layers: ${checked} includes checked")
