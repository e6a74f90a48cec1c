# The two commands of the README, `make run` and `make test`, and the benchmark, `make bench`.
BUILD ?= build
BENCH_BUILD ?= build-bench
ASAN_BUILD ?= build-asan

.PHONY: run test test-asan test-fuzz test-bare build deps demo bench bench-scale package clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)

DRIVE_C := $(or $(KORVINET_DRIVE_C),$(HOME)/.local/share/korvinet/c)

# Creates the demo database and the program folder's ZEPHIRON.INI when missing, and
# installs the report project where the program reads it (C:\ZEPHIRON\RPT\Korvinet.rav).
demo: build
	$(BUILD)/tools/korvinet-demo --if-missing --ini $(BUILD)
	install -D -m 644 output/Korvinet.rav "$(DRIVE_C)/zephiron/rpt/korvinet.rav"

run: demo
	$(BUILD)/korvinet

# The server tests get a Firebird server of their own (scripts/test-server.sh): the first free
# port from 3065 (or TEST_SERVER_PORT), its own configuration, security database and lock
# folder; any other server on the machine is left alone. The tests reach it as 127.0.0.1/PORT.
define run-tests # BUILDDIR
	scripts/test-server.sh start $(1)/fbserver $(TEST_SERVER_PORT)
	KORVINET_TEST_SERVER=127.0.0.1/$$(cat $(1)/fbserver/port) KORVINET_TEST_SERVER_STATE=$(abspath $(1)/fbserver) \
	  ctest --test-dir $(1) --output-on-failure -j2; \
	  status=$$?; scripts/test-server.sh stop $(1)/fbserver; exit $$status
endef

test: build
	$(call run-tests,$(BUILD))

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer, in a folder of
# their own; the first finding fails the test that made it. A leak at exit that belongs to Qt
# or the Firebird client, not to the program, goes into tests/sanitizers/lsan.supp, as narrow as can be.
test-asan: export ASAN_OPTIONS = halt_on_error=1
# use_tls=0: LeakSanitizer itself crashes reading the dynamic thread-local storage that
# the Firebird client's plugins leave on the database thread; the few blocks that only
# thread-local storage holds (glib's, the loader's) are in the suppressions instead.
test-asan: export LSAN_OPTIONS = suppressions=$(abspath tests/sanitizers/lsan.supp):print_suppressions=0:use_tls=0
test-asan: export UBSAN_OPTIONS = halt_on_error=1:print_stacktrace=1
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVINET_SANITIZE=ON
	cmake --build $(ASAN_BUILD)
	$(call run-tests,$(ASAN_BUILD))

# libFuzzer targets for the configuration file, the typed dates and hours and the credential
# encoding, each for FUZZ_SECONDS (60) from its seed corpus (scripts/fuzz.sh).
test-fuzz:
	scripts/fuzz.sh

# make package on a minimal Debian 12 (debootstrap, as root) with only make, git and what
# scripts/install-deps.sh installs: a package the script forgets fails here (scripts/check-bare-system.sh).
test-bare:
	scripts/check-bare-system.sh

# A release build of its own, then the measurements (bench/run-bench.sh); the whole of it is
# timed, the build included. BENCH_ORDERS=N measures over a database of N orders (each size
# has its own, made once in $(BENCH_BUILD)/bench-data/N/).
BENCH_BUILD_STEPS = cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release && \
	cmake --build $(BENCH_BUILD) --target korvinet korvinet-demo naive-orderlist

bench: deps
	started=$$(date +%s) && $(BENCH_BUILD_STEPS) && \
	BENCH_STARTED=$$started BENCH_BUILD=$(BENCH_BUILD) bench/run-bench.sh

# Every builder at 100,000 and at 1,000,000 orders (bench/run-scale.sh): time, peak memory and
# the ratio of the times; an hour or more on two cores, the first time more for the databases.
bench-scale: deps
	started=$$(date +%s) && $(BENCH_BUILD_STEPS) && \
	BENCH_STARTED=$$started BENCH_BUILD=$(BENCH_BUILD) bench/run-scale.sh

# The .deb for a workstation: $(BUILD)/korvinet_<version>_<arch>.deb (README, "Instalar").
package: build
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/korvinet_*.deb

clean:
	rm -rf $(BUILD)
