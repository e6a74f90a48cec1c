# The two commands of the README, `make run` and `make test`, and the benchmark, `make bench`.
BUILD ?= build
BENCH_BUILD ?= build-bench
SERVER_STATE := $(BUILD)/fbserver

.PHONY: run test build deps demo bench package clean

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

test: build
	scripts/test-server.sh start $(SERVER_STATE)
	KORVINET_TEST_SERVER=127.0.0.1 KORVINET_TEST_SERVER_STATE=$(abspath $(SERVER_STATE)) ctest --test-dir $(BUILD) --output-on-failure -j2; \
	  status=$$?; scripts/test-server.sh stop $(SERVER_STATE); exit $$status

# A release build of its own, then the measurements (bench/run-bench.sh); the whole of it is
# timed, the build included.
bench: deps
	started=$$(date +%s) && \
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release && \
	cmake --build $(BENCH_BUILD) --target korvinet korvinet-demo naive-orderlist && \
	BENCH_STARTED=$$started BENCH_BUILD=$(BENCH_BUILD) bench/run-bench.sh

# The .deb for a workstation: $(BUILD)/korvinet_<version>_<arch>.deb (README, "Instalar").
package: build
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/korvinet_*.deb

clean:
	rm -rf $(BUILD)
