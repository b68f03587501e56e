# SPDX-License-Identifier: MIT
# Developer targets. The first ones are the commands of ./zubrik (see the README), which needs
# no make; the others build what they need beside them.
JOBS ?= $(shell nproc)
export JOBS
RELEASE := build/release
BENCHING := build/bench
FUZZ_SECONDS ?= 30

.PHONY: run test test-unprivileged test-sanitize test-thread test-clang tidy fuzz format screenshot deb bench

run test test-unprivileged test-sanitize test-thread test-clang tidy format:
	./zubrik $@

# A short run of each fuzz target; CI runs a few seconds of it.
fuzz:
	./zubrik fuzz $(FUZZ_SECONDS)

screenshot:
	./scripts/install-deps.sh run
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUBRIK_TESTS=OFF
	cmake --build $(RELEASE) --target zubrik-screenshot zubrik-view-screenshot zubrik-compare-screenshot \
		zubrik-burst-screenshot
	QT_QPA_PLATFORM=offscreen ./$(RELEASE)/tools/zubrik-screenshot docs/main-window.png
	QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 ./$(RELEASE)/tools/zubrik-screenshot docs/main-window-hidpi.png
	QT_QPA_PLATFORM=offscreen ./$(RELEASE)/tools/zubrik-screenshot docs/focus-ring.png 'SendCmd(1)'
	QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 ./$(RELEASE)/tools/zubrik-screenshot docs/focus-ring-hidpi.png 'SendCmd(1)'
	QT_QPA_PLATFORM=offscreen ./$(RELEASE)/tools/zubrik-screenshot --marks docs/marks.png
	QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 ./$(RELEASE)/tools/zubrik-screenshot --marks docs/marks-hidpi.png docs/status-area-hidpi.png
	QT_QPA_PLATFORM=offscreen ./$(RELEASE)/tools/zubrik-view-screenshot docs/large-view-fitted.png docs/large-view-1to1.png
	QT_QPA_PLATFORM=offscreen ./$(RELEASE)/tools/zubrik-compare-screenshot docs/large-view-compare.png docs/large-view-peaking.png
	QT_QPA_PLATFORM=offscreen ./$(RELEASE)/tools/zubrik-burst-screenshot docs/burst-star.png
	QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 ./$(RELEASE)/tools/zubrik-burst-screenshot docs/burst-star-hidpi.png

deb:
	./scripts/install-deps.sh run test
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUBRIK_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)
	cd $(RELEASE) && cpack -G DEB -B $(CURDIR)/build/package

bench:
	./scripts/install-deps.sh run bench
	cmake -S . -B $(BENCHING) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUBRIK_TESTS=OFF -DZUBRIK_BENCH=ON
	cmake --build $(BENCHING) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ./$(BENCHING)/bench/zubrik-bench
