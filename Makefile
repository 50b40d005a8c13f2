# The two commands of the README, plus the pieces CI combines.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

SERVER_ARGS ?=

.PHONY: setup build play server check format format-check clean

setup:
	@bash scripts/setup

build: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The game, with a game server of its own in the background for as long as the game runs.
play: build
	@bash scripts/play $(BUILD_DIR)

# The game server in the foreground on its default store (Ctrl-C stops it); SERVER_ARGS="--help" lists options.
server: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) --target brickmoor-server -j $(JOBS)
	@$(BUILD_DIR)/server/brickmoor-server $(SERVER_ARGS)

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
