# The two commands of the README, plus the pieces CI combines.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: setup build play check format format-check clean

setup:
	@bash scripts/setup

build: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

play: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		$(BUILD_DIR)/app/brickmoor; \
	else \
		echo "No display found: running headless. Try '$(BUILD_DIR)/app/brickmoor --help' for scripted and headless runs."; \
		$(BUILD_DIR)/app/brickmoor --headless --frames 120 --screenshot $(BUILD_DIR)/play.png; \
	fi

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
