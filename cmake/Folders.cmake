# Helpers that turn a source folder into a library target and a tests folder into a test executable.

function(brickmoor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(BRICKMOOR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(BRICKMOOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Debian's hardening for the programs it ships: checked buffer functions, stack protection and a
# read-only relocation table bound at start. The sanitizer builds check more than this already.
if(NOT BRICKMOOR_SANITIZE AND NOT BRICKMOOR_FUZZ)
  add_compile_options(-fstack-protector-strong "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

# Collects every .cpp below the calling folder into a library of the given kind (STATIC or OBJECT).
function(brickmoor_folder_library target kind)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${target} ${kind} ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}" "${BRICKMOOR_GENERATED_DIR}")
  brickmoor_warnings(${target})
endfunction()

# One GoogleTest executable for a tests/ subfolder, registered with CTest.
function(brickmoor_test_folder folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources} "${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessEnvironment.cpp")
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_compile_definitions(${target} PRIVATE
    BRICKMOOR_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    BRICKMOOR_RESOURCES_DIR="${BRICKMOOR_RESOURCES_DIR}")
  brickmoor_warnings(${target})
  # A parameterised case is named by its suite's name generator (or its number), never by the printed
  # parameter, which for a struct is raw object bytes that differ between builds.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endfunction()
