# Quick start: `make run` builds and starts the program, `make test` runs every test.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all deps test-deps build build-asan run demo demo-accounts demo-rack test test-fast test-asan bench clean

all: build

deps:
	@scripts/install-deps.sh

# The real bridge client is a test peer.
test-deps:
	@scripts/install-deps.sh adb

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBRENVO_SANITIZE=ON $(CMAKE_ARGS)

build-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/brenvo-device-manager

# The real program against a simulated phone (no phone, board or network needed).
demo: build
	@scripts/demo.sh $(BUILD) demo-full

demo-accounts: build
	@scripts/demo.sh $(BUILD) demo-accounts

# Five simulated phones on one hub (one with an account, one unauthorized): the phone picker
# and "Provision several phones...".
demo-rack: build
	@scripts/demo.sh $(BUILD) demo-rack

test-fast: test-deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: test-deps build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

test: test-fast test-asan

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
