# Where `cmake --install` and the Debian packages (prefix /usr) put things: the game as a Debian game
# (its program in games/, its application files in share/games/brickmoor), the server as a service
# (its settings file and systemd unit where Debian keeps them, whatever the prefix). The generated
# header tells both programs their version, and the game where its application files lie relative to
# its own program.
include(GNUInstallDirs)

set(BRICKMOOR_GAME_BINDIR "games")
set(BRICKMOOR_GAME_DATADIR "${CMAKE_INSTALL_DATADIR}/games/brickmoor")
set(BRICKMOOR_SETTINGS_DIR "/etc/default")
set(BRICKMOOR_SYSTEMD_UNIT_DIR "/lib/systemd/system")
file(RELATIVE_PATH BRICKMOOR_RESOURCES_FROM_PROGRAM "/${BRICKMOOR_GAME_BINDIR}" "/${BRICKMOOR_GAME_DATADIR}")

configure_file("${CMAKE_CURRENT_LIST_DIR}/InstallLayout.h.in" "${BRICKMOOR_GENERATED_DIR}/config/InstallLayout.h" @ONLY)
