# The two set-up commands: `make run` opens the program, `make test` runs every test.
JOBS ?= $(shell nproc)
RELEASE := build/release
TESTING := build/test

.PHONY: deps run test format bench screenshot deb
BENCHING := build/bench

deps:
	./scripts/install-deps.sh

run: deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUBRIK_TESTS=OFF
	cmake --build $(RELEASE) --target zubrik
	./$(RELEASE)/app/zubrik

test: deps
	cmake -S . -B $(TESTING) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUBRIK_TESTS=ON
	cmake --build $(TESTING) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(TESTING) --output-on-failure -j $(JOBS)

screenshot: deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUBRIK_TESTS=OFF
	cmake --build $(RELEASE) --target zubrik-screenshot
	QT_QPA_PLATFORM=offscreen ./$(RELEASE)/tools/zubrik-screenshot docs/main-window.png

deb: deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUBRIK_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)
	cd $(RELEASE) && cpack -G DEB -B $(CURDIR)/build/package

bench: deps
	cmake -S . -B $(BENCHING) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUBRIK_TESTS=OFF -DZUBRIK_BENCH=ON
	cmake --build $(BENCHING) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ./$(BENCHING)/bench/zubrik-bench

format:
	find app core platform ui tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i
