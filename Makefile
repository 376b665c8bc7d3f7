# Two commands for a newcomer: `make run` and `make test`. The rest is for developers.
BUILD ?= build
BUILD_TYPE ?= Release
WERROR ?= OFF
CMAKE_FLAGS ?=
# Tests run side by side: most of them wait on processes, sockets and servers of their own
# rather than on the processor, and none shares a port, file or server with another.
TEST_JOBS ?= 4
# `make install` and `make package` build the programs alone (no tests or benchmarks) in
# their own Release folder. `make install` honours PREFIX and DESTDIR.
PACKAGE_BUILD ?= build-package
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps configure build run test bench sanitize sanitize-build fuzz format check-format clean \
	package-build install package

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVELKOR_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

# Opens the window on the sample recordings; without a display it prints what the
# command-line decoder makes of them instead. Builds only those two programs: the tests,
# benchmarks and fuzz targets wait for `make test`.
run: configure
	@cmake --build $(BUILD) --target velkor24 velkor24-decode
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/src/app/velkor24 samples/*.kss; \
	else \
	  echo "No display found: here is what the samples hold (the window needs a desktop)."; \
	  $(BUILD)/tools/decode/velkor24-decode samples/*.kss; \
	fi

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j$(TEST_JOBS)

package-build: deps
	@cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELKOR_BUILD_TESTS=OFF \
	  -DVELKOR_BUILD_BENCH=OFF -DVELKOR_WERROR=$(WERROR) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(PACKAGE_BUILD)

# The programs, man pages, desktop entry, icon, metainfo and MIME type under $(DESTDIR)$(PREFIX).
# Installed straight onto this machine (no DESTDIR), the MIME and desktop databases of the
# prefix are brought up to date so that file managers know recordings at once.
install: package-build
	@DESTDIR="$(DESTDIR)" cmake --install $(PACKAGE_BUILD) --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ]; then \
	  ! command -v update-mime-database >/dev/null || update-mime-database "$(PREFIX)/share/mime"; \
	  ! command -v update-desktop-database >/dev/null || update-desktop-database -q "$(PREFIX)/share/applications"; \
	fi

# The Debian package $(PACKAGE_BUILD)/velkor24_VERSION-1_ARCH.deb (CPack).
package: package-build
	@rm -f $(PACKAGE_BUILD)/velkor24_*.deb
	@cd $(PACKAGE_BUILD) && cpack -G DEB
	@ls $(PACKAGE_BUILD)/velkor24_*.deb

bench: deps
	@cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELKOR_BUILD_TESTS=OFF >/dev/null
	@cmake --build build-release --target bench_core bench_window bench_archive bench_live bench_server velkor24-decode velkor24-synth \
	  velkor24-archive velkor24-server dashboard_bench_server
	build-release/bench/core/bench_core --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	build-release/bench/window/bench_window --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	build-release/bench/archive/bench_archive --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	build-release/bench/live/bench_live --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	build-release/bench/server/bench_server 8 20000 5
	bench/end-to-end build-release
	bench/dashboard/run build-release

# AddressSanitizer and UndefinedBehaviorSanitizer, with clang; no benchmarks.
sanitize: sanitize-build
	@ctest --test-dir build-sanitize --output-on-failure -j$(TEST_JOBS)

# Line tables are all a sanitizer's report needs to name file and line; full debug information
# would make every object and link of this build several times larger.
sanitize-build: deps
	@CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELKOR_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
	  -DVELKOR_BUILD_BENCH=OFF -DVELKOR_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-sanitize

fuzz: deps
	@scripts/fuzz $(or $(SECONDS),60)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

check-format:
	@scripts/check-format

clean:
	rm -rf build build-release build-sanitize build-fuzz $(PACKAGE_BUILD)
