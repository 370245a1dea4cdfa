# The two entry points: `make play` and `make test`. Both install what is missing first.
BUILD     ?= build
ASAN      ?= build-asan
JOBS      ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
PLAYTHROUGH ?= scenes/playthroughs/campaign.play
# The -O0 build of `make determinism` and the clang build of the fuzz targets.
DEBUG     ?= build-debug
FUZZ      ?= build-fuzz
# The run whose trace must be the same in every build; the first level once it exists.
DETERMINISM_SCRIPT ?= scenes/playthroughs/level1_win.play
# What the soak plays in a loop: the campaign once it exists.
SOAK_SCRIPT ?= $(PLAYTHROUGH)
SOAK_BUILD  ?= $(BUILD)
HOURS     ?= 1
SECONDS   ?= 60

.PHONY: all setup build build-asan build-debug play demo pictures test test-release test-asan test-determinism determinism \
	setup-fuzz fuzz soak bench bench-peers docs models clean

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

# With a display (or WINDOW=1; WINDOW=0 keeps it headless): the game at its main menu, to play with
# your own saved progress. Without one: the whole campaign from a fresh install, and its summary.
play: build
	@if [ "$(WINDOW)" = 1 ] || { [ "$(WINDOW)" != 0 ] && [ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; }; then \
		$(BUILD)/downtown play --window; \
	else \
		$(BUILD)/downtown play --script $(PLAYTHROUGH) --fresh --summary; \
	fi

# The campaign played in a window from a fresh install, to watch (your saved progress is left alone).
demo: build
	$(BUILD)/downtown play --window --script $(PLAYTHROUGH) --fresh --summary

# The README's pictures, from the commands the README shows.
# Each level but the first in one picture: the level and the moment of its winning playthrough.
LEVEL_SHOTS := 2:14 3:18 4:10 5:12 6:18 7:35 8:18 9:8

pictures: build
	$(BUILD)/downtown shot --script scenes/playthroughs/menu.play --at 16 --out docs/pictures/menu.png
	$(BUILD)/downtown shot --script scenes/playthroughs/level1_win.play --at 8 --out docs/pictures/level1.png --size 960x540
	$(BUILD)/downtown shot --script scenes/playthroughs/level1_win.play --at 8 --inspect thug1 --out docs/pictures/inspector.png --size 1280x720
	$(BUILD)/downtown shot --script scenes/playthroughs/level1_win.play --at 11.1,11.2,17.7,31 --out docs/pictures/level1_fight.png --size 480x270
	@for shot in $(LEVEL_SHOTS); do \
		n=$${shot%%:*}; at=$${shot#*:}; \
		$(BUILD)/downtown shot --script scenes/playthroughs/level$${n}_win.play --at $$at --out docs/pictures/level$$n.png --size 960x540 || exit 1; \
	done

test-release: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

# The same scenario must leave the same trace in the release and the sanitizer build.
test-determinism: build build-asan
	@sh scripts/determinism.sh $(DETERMINISM_SCRIPT) $(BUILD) $(ASAN)

# The whole suite, then the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the two builds' traces of one scenario compared.
test: test-release test-asan test-determinism

$(DEBUG)/CMakeCache.txt: | setup
	cmake -S . -B $(DEBUG) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g" -DDT_BENCH=OFF

build-debug: setup $(DEBUG)/CMakeCache.txt
	cmake --build $(DEBUG) -j $(JOBS)

# The release, the -O0 debug and the sanitizer build play the first level and the whole campaign
# with the same traces.
determinism: build build-asan build-debug
	@sh scripts/determinism.sh $(DETERMINISM_SCRIPT) $(BUILD) $(DEBUG) $(ASAN)
	@sh scripts/determinism.sh $(PLAYTHROUGH) $(BUILD) $(DEBUG) $(ASAN)

setup-fuzz:
	@sh scripts/setup.sh fuzz

$(FUZZ)/CMakeCache.txt: | setup-fuzz
	cmake -S fuzz -B $(FUZZ) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14

# Each fuzz target for SECONDS seconds, all at once (make fuzz SECONDS=600).
fuzz: setup-fuzz $(FUZZ)/CMakeCache.txt
	cmake --build $(FUZZ) -j $(JOBS)
	@sh scripts/fuzz.sh $(FUZZ) $(SECONDS)

# Plays SOAK_SCRIPT in a loop for HOURS hours (a fraction will do), with the resident memory of
# every loop (make soak HOURS=1; SOAK_BUILD=build-asan for the sanitizer build).
soak: $(if $(filter $(ASAN),$(SOAK_BUILD)),build-asan,build)
	$(SOAK_BUILD)/soak_runner $(SOAK_SCRIPT) $(HOURS)

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done

# Our frame dispatch, physics and navigation beside their references in the same runs: a plain loop
# of virtual calls, Bullet used directly, Detour's crowd; medians and their ratios. PIN=N runs them
# on that one core (taskset).
PIN ?=
bench-peers: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target bench_frame bench_physics bench_nav
	$(if $(PIN),taskset -c $(PIN)) $(BUILD)/bench_frame 1000 10000 100000
	$(if $(PIN),taskset -c $(PIN)) $(BUILD)/bench_physics 1000 10000
	$(if $(PIN),taskset -c $(PIN)) $(BUILD)/bench_nav 500 500

docs: build
	$(BUILD)/downtown components > docs/components.md
	$(BUILD)/downtown schema > scenes/scene.schema.json

# The models, clips and outfits of assets/models/, made again by their generator.
models: build
	$(BUILD)/make_models

clean:
	rm -rf $(BUILD) $(ASAN) $(DEBUG) $(FUZZ)
