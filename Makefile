# `make run` builds and plays the bundled sample game (headless when there is no display);
# `make test` builds and runs every test, then the sanitizer builds.
JOBS   ?= $(shell nproc)
BUILD  ?= build
GAME   ?= $(CURDIR)/$(BUILD)/sample-game
FRAMES ?= 600

CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build run test layers test-main test-asan test-tsan bench fuzz clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DKV_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

# Only what it runs: the game, the sample game and the tools that make it (no tests, no benchmarks).
run: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DKV_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS) --target kovarine kv_sample_game
	@scripts/run-game "$(CURDIR)/$(BUILD)/kovarine" "$(GAME)" $(FRAMES)

test: deps layers test-main test-asan test-tsan

# The layers hold: an include goes down or sideways, never up.
layers:
	@scripts/check-layers

test-main:
	cmake -S . -B build $(CMAKE_FLAGS) -DKV_WERROR=ON
	cmake --build build -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)

# Unit and integration tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKV_WERROR=ON -DKV_BENCH=OFF \
	  -DKV_SANITIZE=address,undefined
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS) -L 'unit|integration'

# The threaded areas (sound, the archive streams it reads, the movie frame hand-off) under ThreadSanitizer.
TSAN_AREAS ?= sound resource movie
test-tsan:
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DKV_WERROR=ON -DKV_BENCH=OFF -DKV_SANITIZE=thread
	@set -e; for a in $(TSAN_AREAS); do \
	  if [ -d tests/$$a ]; then cmake --build build-tsan -j $(JOBS) --target tests_$$a; fi; done
	cd build-tsan && ctest --output-on-failure -j $(JOBS) -R '^($(shell echo $(TSAN_AREAS) | tr ' ' '|'))\.' --no-tests=ignore

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true

# libFuzzer targets, built with clang; each runs for a minute (FUZZ_SECONDS), starting from its
# corpus files in fuzz/corpus/<target> (made by scripts/make-fuzz-corpus with the project's tools).
FUZZ_SECONDS ?= 60
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_FUZZ=ON \
	  -DKV_SANITIZE=address,undefined -DKV_TESTS=OFF -DKV_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)
	@set -e; for f in build-fuzz/fuzz/*_fuzz; do \
	  n=$$(basename $$f); echo "== $$f"; mkdir -p build-fuzz/corpus/$$n; \
	  "$$f" -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus/$$n $$([ -d fuzz/corpus/$$n ] && echo fuzz/corpus/$$n); done

clean:
	rm -rf build build-asan build-tsan build-fuzz
