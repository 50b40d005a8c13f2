# The two commands of the README, plus the pieces CI combines.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

SERVER_ARGS ?=

# Playing needs the game, its server and its application files (the asset generator's output); the test
# suites and benchmarks stay out of such a build, as do the packages only they need. CMAKE_FLAGS come
# after the switches, so they win.
PLAY_TARGETS := brickmoor brickmoor-server brickmoor_assets
CONFIGURE_PLAY = cmake -S . -B $(BUILD_DIR) -G Ninja -DBRICKMOOR_TESTS=OFF -DBRICKMOOR_BENCH=OFF $(CMAKE_FLAGS)
CONFIGURE_ALL = cmake -S . -B $(BUILD_DIR) -G Ninja -DBRICKMOOR_TESTS=ON -DBRICKMOOR_BENCH=ON $(CMAKE_FLAGS)

.PHONY: setup setup-play build build-play play server package check format format-check clean

setup:
	@bash scripts/setup

setup-play:
	@bash scripts/setup play

build: setup
	@$(CONFIGURE_ALL) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

build-play: setup-play
	@$(CONFIGURE_PLAY) >/dev/null
	@cmake --build $(BUILD_DIR) --target $(PLAY_TARGETS) -j $(JOBS)

# The game, with a game server of its own in the background for as long as the game runs.
play: build-play
	@bash scripts/play $(BUILD_DIR)

# The game server in the foreground on its default store (Ctrl-C stops it); SERVER_ARGS="--help" lists options.
server: setup-play
	@$(CONFIGURE_PLAY) >/dev/null
	@cmake --build $(BUILD_DIR) --target brickmoor-server -j $(JOBS)
	@$(BUILD_DIR)/server/brickmoor-server $(SERVER_ARGS)

# The Debian packages of the game and of its server, build/brickmoor_VERSION_amd64.deb and
# build/brickmoor-server_VERSION_amd64.deb (README: Installing).
package: setup-play
	@$(CONFIGURE_PLAY) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@cd $(BUILD_DIR) && cpack -G DEB

# A skipped test says why (GoogleTest prints the reason under "Skipped"); the reasons are repeated after
# CTest's summary so that they are not lost in its log.
check: build
	@cd $(BUILD_DIR) && rc=0 && ctest --output-on-failure -j $(JOBS) --timeout 300 || rc=$$?; \
		grep -h -A1 ': Skipped$$' Testing/Temporary/LastTest.log 2>/dev/null | \
		grep -v -e ': Skipped$$' -e '^--$$' | sort -u | sed 's/^/skipped: /'; exit $$rc

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

format-check:
	@git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run --Werror

clean:
	@rm -rf $(BUILD_DIR)
