# make run: install what is missing, build, start the app.  make test: install, build, run every suite
# but the ones labelled slow; make test-slow runs those, make test-all both.
# make format: apply the C++ and front-end formatting.
MAKEFLAGS += --no-print-directory
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all install configure build run test test-slow test-all bench format clean

all: build

install:
	@scripts/install.sh

configure: install
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/vantorel

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 900 -LE slow

test-slow: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 900 -L slow

test-all: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 900

bench: build
	@bench/run_all.sh $(BUILD_DIR)

# Applies clang-format and Prettier to the tree; `make test` checks that nothing differs.
format:
	@scripts/format.sh

clean:
	rm -rf $(BUILD_DIR)
