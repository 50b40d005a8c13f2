# Where `cmake --install` and the Debian packages put things: the game as a Debian game (its program in
# games/, its application files in share/games/brickmoor), the server as a service. A build tree with no
# prefix given installs under /usr, as the packages do. The generated header tells both programs their
# version, and the game where its application files lie relative to its own program.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX "/usr" CACHE PATH "Install prefix" FORCE)
endif()
include(GNUInstallDirs)

set(BRICKMOOR_GAME_BINDIR "games")
set(BRICKMOOR_GAME_DATADIR "${CMAKE_INSTALL_DATADIR}/games/brickmoor")
file(RELATIVE_PATH BRICKMOOR_RESOURCES_FROM_PROGRAM "/${BRICKMOOR_GAME_BINDIR}" "/${BRICKMOOR_GAME_DATADIR}")

configure_file("${CMAKE_CURRENT_LIST_DIR}/InstallLayout.h.in" "${BRICKMOOR_GENERATED_DIR}/config/InstallLayout.h" @ONLY)
