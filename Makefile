# Two commands for a newcomer: `make run` and `make test`. Both install what is missing first.
PRESET ?= default
BUILD_DIR := build/$(PRESET)

ifeq ($(shell uname -s),Darwin)
  CMAKE_PREFIX := -DCMAKE_PREFIX_PATH=$(shell brew --prefix qt 2>/dev/null)
endif

.PHONY: deps configure build run fensterbild test clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) $(CMAKE_PREFIX) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

run: build
	$(BUILD_DIR)/Umbuchar.app/Contents/MacOS/Umbuchar

# The README's picture of the main window, drawn without a screen.
fensterbild: build
	$(BUILD_DIR)/fensterbild/umbuchar-fensterbild docs/fenster1.png tests/fixtures/aktuelles-format.csv Girokonto

test: build
	@ctest --preset $(PRESET)

clean:
	rm -rf build
