# The two commands of the README: `make run` and `make test`.
BUILD ?= build
SERVER_STATE := $(BUILD)/fbserver

.PHONY: run test build deps demo clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)

# Creates the demo database and the program folder's ZEPHIRON.INI when missing.
demo: build
	$(BUILD)/tools/korvinet-demo --if-missing --ini $(BUILD)

run: demo
	$(BUILD)/korvinet

test: build
	scripts/test-server.sh start $(SERVER_STATE)
	KORVINET_TEST_SERVER=127.0.0.1 ctest --test-dir $(BUILD) --output-on-failure -j2; \
	  status=$$?; scripts/test-server.sh stop $(SERVER_STATE); exit $$status

clean:
	rm -rf $(BUILD)
