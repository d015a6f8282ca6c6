# Quick start: `make run` builds and starts the program, `make test` runs every test,
# `make package` makes the Debian package.
BUILD      ?= build
ASAN_BUILD ?= build-asan
PKG_BUILD  ?= build-package
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all deps test-deps package-deps build build-asan program demo-program run demo demo-accounts demo-rack \
        package test test-fast test-asan bench clean

all: build

deps:
	@scripts/install-deps.sh

# Building the Debian package: dpkg-shlibdeps (dpkg-dev) and `file` for its Depends, lintian to
# judge it.
PACKAGE_DEPS = dpkg-dev file lintian
package-deps:
	@scripts/install-deps.sh $(PACKAGE_DEPS)

# The real bridge client is a test peer; the package test validates the menu entry and the
# metainfo and looks at the program's window on a private X server.
test-deps:
	@scripts/install-deps.sh adb python3 $(PACKAGE_DEPS) desktop-file-utils appstream x11-utils

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBRENVO_SANITIZE=ON $(CMAKE_ARGS)

build-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Only the program, or only the demo: neither builds the tests and benchmarks.
program: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target brenvo-device-manager

demo-program: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target brenvo-demo

run: program
	$(BUILD)/src/brenvo-device-manager

# The real program against a simulated phone (no phone, board or network needed).
demo: demo-program
	@scripts/demo.sh $(BUILD) demo-full

demo-accounts: demo-program
	@scripts/demo.sh $(BUILD) demo-accounts

# Five simulated phones on one hub (one with an account, one unauthorized): the phone picker
# and "Provision several phones...".
demo-rack: demo-program
	@scripts/demo.sh $(BUILD) demo-rack

# The Debian package: the program built as installed (its files in the per-user data folder),
# without tests, with the flags of $(BUILD) so a compiler cache serves both; CPack strips it.
$(PKG_BUILD)/CMakeCache.txt:
	cmake -S . -B $(PKG_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVO_PACKAGED=ON -DBRENVO_BUILD_TESTS=OFF $(CMAKE_ARGS)

package: deps package-deps $(PKG_BUILD)/CMakeCache.txt
	cmake --build $(PKG_BUILD) -j $(JOBS) --target brenvo-device-manager brenvo-package-files
	cd $(PKG_BUILD) && cpack
	lintian $(PKG_BUILD)/brenvo-device-manager_*.deb
	@ls $(PKG_BUILD)/brenvo-device-manager_*.deb

test-fast: test-deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: test-deps build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

test: test-fast test-asan

# Every benchmark, each printing its figure beside an anchor measured in the same run; fails
# (naming them) when one crashed, printed no figure line or went over its guard.
bench: build
	@scripts/run-benches.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PKG_BUILD)
