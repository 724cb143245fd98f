# Quillet — top-level commands. The real build is CMake with Ninja.
BUILD      ?= build
TEST_BUILD ?= build-test
GCC_TEST_BUILD ?= build-test-gcc
TSAN_BUILD ?= build-tsan
BENCH_BUILD?= build-bench
DEB_BUILD  ?= build-deb
WINDOWS_BUILD ?= build-windows
JOBS       ?= $(shell nproc)
FUZZ_TIME  ?= 60
SOAK_BUILD ?= $(GCC_TEST_BUILD)
SOAK_SEEDS ?= 100
SOAK_STEPS ?= 60

.PHONY: all test tsan soak bench bench-sync fuzz demo deps deb windows test-windows clean

all:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

deps:
	scripts/install-deps.sh

# ThreadSanitizer (clang, a tree of its own: it goes with neither AddressSanitizer nor libFuzzer)
# over the tests of the libraries that run threads (platform, protocol, sync, the three services)
# and the multi-process scenarios, without the Qt programs. Every report fails the run; tests/tsan.supp names the few
# in libraries outside our code, each with its reason.
define run_tsan
	CXX=clang++ cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_INSTALL_PREFIX=/usr -DQUILLET_WERROR=ON \
	    -DQUILLET_TSAN=ON -DQUILLET_TESTS=ON -DQUILLET_GUI=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS=suppressions=$(CURDIR)/tests/tsan.supp:second_deadlock_stack=1 \
	    ctest --output-on-failure -j $(JOBS)
endef

# Sanitized build with clang (so the fuzz targets build too); every test and a short run of
# every fuzz target go through ctest. A second, plain gcc Debug build runs the tests again: faults
# that the sanitizer's allocator hides (a freed object's address taken again at once, …) show
# there. Both trees build with every warning an error, clang's lock checks (-Wthread-safety)
# among them. First, in a second, the layering: no include goes up a floor, no Qt below the user
# interface, each library links what it includes. Last, the ThreadSanitizer stage (also alone:
# make tsan).
test: deps
	scripts/check-layering.py
	CXX=clang++ cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_INSTALL_PREFIX=/usr -DQUILLET_WERROR=ON \
	    -DQUILLET_SANITIZE=ON -DQUILLET_FUZZ=ON -DQUILLET_TESTS=ON -DQUILLET_GUI=ON
	CXX=g++ cmake -S . -B $(GCC_TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_INSTALL_PREFIX=/usr -DQUILLET_WERROR=ON \
	    -DQUILLET_TESTS=ON -DQUILLET_GUI=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cmake --build $(GCC_TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ASAN_OPTIONS=detect_leaks=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --output-on-failure -j $(JOBS)
	cd $(GCC_TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	$(run_tsan)
	$(MAKE) test-windows

# The Windows programs, cross-built with mingw-w64 against libraries built from Debian's source
# packages (once, into $(WINDOWS_BUILD)/deps): the .exe files in $(WINDOWS_BUILD)/quillet/bin and
# one zip with a README beside them.
windows: deps
	JOBS=$(JOBS) scripts/windows-deps.sh $(WINDOWS_BUILD)/deps
	cmake -S . -B $(WINDOWS_BUILD)/quillet -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/windows-mingw.cmake -DQUILLET_WINDOWS_DEPS=$(CURDIR)/$(WINDOWS_BUILD)/deps/prefix \
	    -DQUILLET_GUI=OFF -DQUILLET_TESTS=ON -DQUILLET_WERROR=ON
	cmake --build $(WINDOWS_BUILD)/quillet -j $(JOBS)

# Every unit test of the Windows build under wine, and the Windows client under wine syncing with
# the Linux server (the gcc test build's server and test program, built when missing).
test-windows: windows
	test -f $(GCC_TEST_BUILD)/build.ninja || CXX=g++ cmake -S . -B $(GCC_TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_INSTALL_PREFIX=/usr -DQUILLET_WERROR=ON -DQUILLET_TESTS=ON -DQUILLET_GUI=ON
	cmake --build $(GCC_TEST_BUILD) -j $(JOBS) --target test_integration QuilletServer QuilletClient
	JOBS=$(JOBS) scripts/windows-test.sh $(WINDOWS_BUILD) $(GCC_TEST_BUILD)

tsan: deps
	$(run_tsan)

# The sync scenarios of three clients and a server for many seeds (the gcc Debug test build, made
# when missing): each seed's violations per kind, then the totals. SOAK_SEEDS, SOAK_STEPS.
soak:
	test -f $(SOAK_BUILD)/build.ninja || CXX=g++ cmake -S . -B $(SOAK_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_INSTALL_PREFIX=/usr -DQUILLET_WERROR=ON -DQUILLET_TESTS=ON -DQUILLET_GUI=ON
	cmake --build $(SOAK_BUILD) -j $(JOBS) --target test_integration QuilletServer QuilletClient
	QUILLET_SOAK_SEEDS=$(SOAK_SEEDS) QUILLET_SOAK_STEPS=$(SOAK_STEPS) \
	    $(SOAK_BUILD)/bin/test_integration --gtest_filter='SyncScenarioSoak.*'

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF -DQUILLET_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	for b in $(BENCH_BUILD)/bench/bench_*; do [ -f $$b ] && [ -x $$b ] || continue; echo "== $$b"; $$b || exit 1; done

# Quillet against an rsync daemon on 127.0.0.1 on generated trees, with the fast path on and off
# (the plain protocol takes minutes at full size). QUILLET_SYNC_BENCH_SCALE=0.1 for a tenth,
# QUILLET_SYNC_BENCH_TIMING=short|real|both.
bench-sync: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF -DQUILLET_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	BUILD=$(CURDIR)/$(BENCH_BUILD) bench/sync/run.sh

fuzz: deps
	CXX=clang++ cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DQUILLET_SANITIZE=ON -DQUILLET_FUZZ=ON -DQUILLET_TESTS=ON -DQUILLET_GUI=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	for f in $(TEST_BUILD)/fuzz/fuzz_*; do n=$$(basename $$f); echo "== $$n"; mkdir -p $(TEST_BUILD)/fuzz/corpus/$$n; \
	    $$f -max_total_time=$(FUZZ_TIME) -rss_limit_mb=2048 $(TEST_BUILD)/fuzz/corpus/$$n fuzz/corpus/$$n || exit 1; done

# A server and two headless clients on 127.0.0.1 keeping demo/folder-a and demo/folder-b in step.
demo: all
	BUILD=$(CURDIR)/$(BUILD) DEMO_PARENT=$$PPID scripts/demo.sh

# Debian packages of every program into build-deb/, built with Debian's hardening flags and
# checked by lintian (errors fail the build).
deb: deps
	cmake -S . -B $(DEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
	    -DCMAKE_CXX_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) $$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
	cmake --build $(DEB_BUILD) -j $(JOBS)
	rm -f $(DEB_BUILD)/*.deb
	cd $(DEB_BUILD) && cpack -G DEB
	lintian --fail-on error $(DEB_BUILD)/*.deb

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(GCC_TEST_BUILD) $(TSAN_BUILD) $(BENCH_BUILD) $(DEB_BUILD) $(WINDOWS_BUILD)
