# make run: install what is missing, build, start the app.  make test: install, build, run every suite.
# make format: apply the C++ and front-end formatting.
MAKEFLAGS += --no-print-directory
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all install configure build run test bench format clean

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
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 900

bench: build
	@bench/run_all.sh $(BUILD_DIR)

# Applies clang-format and Prettier to the tree; `make test` checks that nothing differs.
format:
	@scripts/format.sh

clean:
	rm -rf $(BUILD_DIR)
