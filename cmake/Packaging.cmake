# The Debian packages, written by CPack from the install rules' two components: brickmoor (the game)
# and brickmoor-server (the game server as a service). `make package` writes both into the build tree.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brickmoor)
set(CPACK_PACKAGE_VENDOR "The Brickmoor team")
set(CPACK_PACKAGE_CONTACT "The Brickmoor team <team@brickmoor.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game server)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies on shared libraries are read off the programs by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME brickmoor)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The game font (see packaging/CMakeLists.txt).
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS fonts-nanum)
set(CPACK_COMPONENT_GAME_DESCRIPTION "wall-defence game: hold the wall against enemies walking down the field
Brickmoor is a single-player 2D wall-defence game played in portrait. The wall
stands across the bottom of the field with five weapon slots; enemies walk down
from the top, and each armed slot fires at the nearest enemy in its range.
Kills drop gold, coins and rubies, which pay for levelling weapons and the
wall, grading items up, random draws, shop offers and missions.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME brickmoor-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
# deb-systemd-helper and deb-systemd-invoke, which the package scripts call.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "init-system-helpers (>= 1.52)")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/packaging/server-control/postinst" "${PROJECT_SOURCE_DIR}/packaging/server-control/prerm"
    "${PROJECT_SOURCE_DIR}/packaging/server-control/postrm" "${PROJECT_SOURCE_DIR}/packaging/server-control/conffiles")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "game server of Brickmoor: its clock and players' profile backups
The game asks this server for the time, on which its ad cool-downs run, and
uploads the player's saved profile to it every five minutes. It serves HTTP
on an event loop and keeps backups in SQLite or PostgreSQL. The package runs
it as a hardened systemd service with its state in /var/lib/brickmoor-server.")

include(CPack)
