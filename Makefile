# Two commands for a newcomer: `make run` and `make test`. Both install what is missing first.
PRESET ?= default
BUILD_DIR := build/$(PRESET)

ifeq ($(shell uname -s),Darwin)
  CMAKE_PREFIX := -DCMAKE_PREFIX_PATH=$(shell brew --prefix qt 2>/dev/null)
endif

.PHONY: deps configure build run test bench clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) $(CMAKE_PREFIX) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

run: build
	$(BUILD_DIR)/vorschau/umbuchar-vorschau tests/fixtures/aktuelles-format.csv Girokonto

test: build
	@ctest --preset $(PRESET)

# Release build of its own in build/bench; not part of `make test`. Prints the figures of
# loading and construction, of the hand-off, and of the preview tool against its targets.
BENCH_UEBERGABE := build/bench/bench/Uebergabe.app/Contents/MacOS/bench_uebergabe

bench:
	@scripts/install-deps.sh --bench
	@cmake --preset bench $(CMAKE_PREFIX) >/dev/null
	@cmake --build --preset bench
	build/bench/bench/bench_laden_erzeugen
	@# The hand-off benchmark is built only where the bridge starts the script file itself.
	@if [ -x $(BENCH_UEBERGABE) ]; then echo $(BENCH_UEBERGABE); $(BENCH_UEBERGABE); fi
	python3 bench/targets.py build/bench

clean:
	rm -rf build
