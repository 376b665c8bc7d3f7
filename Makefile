# Two commands for a newcomer: `make run` and `make test`. The rest is for developers.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
WERROR ?= OFF
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench sanitize fuzz format check-format clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVELKOR_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

# Opens the window on the sample recordings; without a display it prints what the
# command-line decoder makes of them instead.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/src/app/velkor24 samples/*.kss; \
	else \
	  echo "No display found: here is what the samples hold (the window needs a desktop)."; \
	  $(BUILD)/tools/decode/velkor24-decode samples/*.kss; \
	fi

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j2

bench: deps
	@cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELKOR_BUILD_TESTS=OFF >/dev/null
	@cmake --build build-release --target bench_core bench_window bench_archive bench_live velkor24-decode velkor24-synth
	build-release/bench/core/bench_core --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	build-release/bench/window/bench_window --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	build-release/bench/archive/bench_archive --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	build-release/bench/live/bench_live --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	bench/end-to-end build-release

# AddressSanitizer and UndefinedBehaviorSanitizer, with clang.
sanitize: deps
	@CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELKOR_SANITIZE=ON \
	  -DVELKOR_BUILD_BENCH=OFF -DVELKOR_WERROR=$(WERROR) >/dev/null
	@cmake --build build-sanitize
	@ctest --test-dir build-sanitize --output-on-failure -j2

fuzz: deps
	@scripts/fuzz $(or $(SECONDS),60)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

check-format:
	@scripts/check-format

clean:
	rm -rf build build-release build-sanitize build-fuzz
