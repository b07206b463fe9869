# Lanehop: the two commands that matter are `make play` and `make test`.
# Both install what is missing (scripts/setup.sh), build, then play or test.

JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
BUILD     ?= build
ASAN      ?= build-asan
CMAKE_ARGS ?=
BENCH_FILTER ?= .

.PHONY: all setup build play test unit asan bench bench-desktop fuzz clean soak dodge package balance test-fresh

all: build

setup:
	@./scripts/setup.sh

$(BUILD)/CMakeCache.txt:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) >/dev/null

build: setup $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS)

# Only the game itself: tests, benchmarks and tools wait for `make test` and `make bench`.
play: setup $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target lanehop
	./$(BUILD)/lanehop $(ARGS)

# A short fuzz of the save reader, then every test in the normal build and again under
# ASan + UBSan; ctest's summary is the last line.
test: setup
	@$(MAKE) --no-print-directory fuzz
	@$(MAKE) --no-print-directory unit
	@$(MAKE) --no-print-directory asan

unit: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(ASAN)/CMakeCache.txt:
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DLH_SANITIZE=ON $(CMAKE_ARGS) >/dev/null

asan: setup $(ASAN)/CMakeCache.txt
	@cmake --build $(ASAN) -j $(JOBS) --target lanehop_tests
	@cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 ctest --output-on-failure -j $(JOBS)

bench: setup
	@cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null
	@cmake --build build-release -j $(JOBS) --target lanehop_bench
	./build-release/bench/lanehop_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
		'--benchmark_filter=$(BENCH_FILTER)' $(BENCH_ARGS)

# The game against the floors (bench/floor.cpp, a bare SDL2 program drawing a screen like the
# game's: 50 sprites, the strict bare floor of the same 50 with no sound and a sleeping cap, and
# the honest scene floor drawing the game's screen) under Xvfb with Mesa's llvmpipe: start-up,
# peak memory, CPU while the bot plays, presents per second, a thousand sprites and a crowd of
# 5,000 enemies on screen, for both renderers, in DESKTOP_ROUNDS interleaved rounds (about three
# and a half minutes each). BENCH_GAME measures another build of the game; DESKTOP_CPUS pins the
# run to those cores (e.g. DESKTOP_CPUS=9-11) so builds elsewhere do not disturb it.
DESKTOP_ROUNDS ?= 7
BENCH_GAME ?= $(BUILD)/lanehop
DESKTOP_ARGS ?=
DESKTOP_CPUS ?=
bench-desktop: setup $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target lanehop lanehop_floor lanehop_present_hook lanehop_bench_desktop
	$(if $(DESKTOP_CPUS),taskset -c $(DESKTOP_CPUS)) xvfb-run -a -s "-screen 0 1920x1080x24" ./$(BUILD)/bench/lanehop_bench_desktop \
		--game $(BENCH_GAME) --floor $(BUILD)/bench/lanehop_floor --hook $(BUILD)/bench/liblanehop_present_hook.so \
		--stress bench/data/thousand.json --scene assets --rounds $(DESKTOP_ROUNDS) $(DESKTOP_ARGS)

# A careful dodging bot's median survival on the real level, with and without the drop control
# (DODGE_ARGS, e.g. --level assets/storm.json or --seeds 40).
DODGE_ARGS ?=
dodge: setup
	@cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null
	@cmake --build build-release -j $(JOBS) --target lanehop_dodge
	./build-release/bench/lanehop_dodge $(DODGE_ARGS)

# The balance report: the good bot's runs over save profiles and both levels, on every core,
# written to balance/report.md with its SVG plots (BALANCE_ARGS, e.g. --seeds 80 or --cap 600).
BALANCE_ARGS ?=
balance: setup $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target lanehop_balance
	./$(BUILD)/tools/lanehop_balance --out balance $(BALANCE_ARGS)

# The crash-during-save soak: a process that saves over and over, killed (kill -9) SOAK_KILLS
# times at random moments; every save file it leaves must be whole.
SOAK_KILLS ?= 500
soak: build
	@./$(BUILD)/tests/lanehop_save_soak --kills $(SOAK_KILLS) --dir $(BUILD)/soak

# The Debian package of the game: build/lanehop_<version>_amd64.deb (`sudo apt install ./build/lanehop_*.deb`),
# made only when lintian finds no error and no warning in it (its infos are shown too).
package: build
	@./scripts/setup.sh package
	@cd $(BUILD) && cpack
	@deb=$(BUILD)/lanehop_$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(BUILD)/CMakeCache.txt)_$$(dpkg --print-architecture).deb; \
		echo "lintian: checking $$deb"; \
		status=0; out=$$(lintian --pedantic --display-info --fail-on error,warning "$$deb" 2>&1) || status=$$?; \
		echo "$$out" | grep -v -e '^running with root privileges' -e '^$$' || true; \
		if [ $$status -ne 0 ]; then echo "lintian: errors or warnings in $$deb (above): not a package Debian would take" >&2; exit 1; fi; \
		echo "lintian: no errors, no warnings"

# The two commands on a freshly installed Debian 12, as the README tells a new user: a minimal
# Debian 12 bootstrapped into a temporary directory, a normal user with sudo, then make test,
# make package and a short make play under Xvfb (about 12 minutes on 2 cores; needs root or
# sudo). Not part of `make test`: run it after any change to the setup, the build or packaging.
test-fresh:
	@JOBS=$(JOBS) ./scripts/test-fresh.sh

clean:
	rm -rf $(BUILD) $(ASAN) build-release build-fuzz $(WEB_BUILD)

# Fuzzing of the save-file reader (clang's libFuzzer); `make fuzz` runs it briefly.
include fuzz/fuzz.mk

# --- The browser build -------------------------------------------------------------------------
# `make web` builds, once, the libraries the game links (Debian's sources, with emscripten, into
# ~/.cache/lanehop-web: scripts/web-deps.sh), the desktop's icon tool (for the web app's icons),
# then the game into $(WEB_BUILD)/: index.html with page.js and page.css, lanehop.js,
# lanehop.wasm and lanehop.data, the manifest, icons and service worker, and a .gz beside each
# file gzip makes smaller. `make web-serve` serves it on the local network for a phone, gzipped;
# `make web-test` plays it in headless Chromium against the desktop's headless runs.
WEB_BUILD ?= build-web
WEB_PORT  ?= 8080
WEB_TEST_ARGS ?=

.PHONY: web web-deps web-serve web-test

web-deps:
	@./scripts/setup-web.sh
	@JOBS=$(JOBS) ./scripts/web-deps.sh

web: web-deps setup $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target lanehop_icon
	@. scripts/web-env.sh && \
		if [ ! -f $(WEB_BUILD)/CMakeCache.txt ]; then \
			emcmake cmake -C "$$LH_WEB_CMAKE_CACHE" -S . -B $(WEB_BUILD) -DLH_WEB=ON -DCMAKE_BUILD_TYPE=Release \
				-DLH_WEB_ICON_TOOL=$(CURDIR)/$(BUILD)/tools/lanehop_icon >/dev/null; fi && \
		cmake --build $(WEB_BUILD) -j $(JOBS) --target lanehop
	@cd $(WEB_BUILD) && for f in index.html page.js page.css lanehop.js lanehop.wasm lanehop.data manifest.webmanifest sw.js icon-192.png icon-512.png; do \
		if [ -f $$f.gz ]; then echo "$$f $$(stat -c %s $$f) $$(stat -c %s $$f.gz)"; else echo "$$f $$(stat -c %s $$f) $$(stat -c %s $$f)"; fi; done | \
		awk '{ total += $$2; sent += $$3; printf "  %-20s %8d bytes, %8d sent\n", $$1, $$2, $$3 } END { printf "  %-20s %8d bytes, %8d sent gzipped\n", "total", total, sent }'

web-serve: web
	@ip=$$(hostname -I 2>/dev/null | awk '{ print $$1 }'); \
		echo "Lanehop on this machine: http://localhost:$(WEB_PORT)/"; \
		echo "On a phone on the same network, open: http://$${ip:-<this machine's address>}:$(WEB_PORT)/"; \
		echo "(Ctrl+C stops it)"; \
		python3 scripts/web-serve.py --dir $(WEB_BUILD) --bind 0.0.0.0 --port $(WEB_PORT)

# The desktop build's headless runs are the reference: its game is built too. The test's own
# time limit (WEB_TEST_ARGS="--limit 900") ends it with its summary line, never without.
web-test: web
	@cmake --build $(BUILD) -j $(JOBS) --target lanehop
	@if [ ! -d tools/webtest/node_modules/puppeteer-core ]; then \
		cd tools/webtest && npm install --no-audit --no-fund --no-package-lock --silent; fi
	@node tools/webtest/webtest.mjs --web $(WEB_BUILD) --native $(BUILD)/lanehop --out $(WEB_BUILD)/webtest $(WEB_TEST_ARGS)
