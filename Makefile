# The two entry points: `make play` and `make test`. Both install what is missing first.
BUILD     ?= build
ASAN      ?= build-asan
JOBS      ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
PLAYTHROUGH ?= scenes/playthroughs/demo.play

.PHONY: all setup build build-asan play test test-release test-asan bench docs clean

all: build

setup:
	@sh scripts/setup.sh

$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN)/CMakeCache.txt: | setup
	cmake -S . -B $(ASAN) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDT_SANITIZE=ON -DDT_BENCH=OFF

build-asan: setup $(ASAN)/CMakeCache.txt
	cmake --build $(ASAN) -j $(JOBS)

# In a window when there is a display (or WINDOW=1; WINDOW=0 keeps it headless).
play: build
	@if [ "$(WINDOW)" = 1 ] || { [ "$(WINDOW)" != 0 ] && [ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; }; then \
		$(BUILD)/downtown play --window --script $(PLAYTHROUGH); \
	else \
		$(BUILD)/downtown play --script $(PLAYTHROUGH); \
	fi

test-release: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

# The whole suite, then the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
test: test-release test-asan

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done

docs: build
	$(BUILD)/downtown components > docs/components.md

clean:
	rm -rf $(BUILD) $(ASAN)
