// Fixture for tests and benchmarks: fresh work blocks installed as video's four
// block pointers while it lives, the previous pointers put back when it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "video/screen.h"

namespace testing_blocks {

class ScopedWorkBlocks {
  public:
    explicit ScopedWorkBlocks(std::uint8_t fill = 0)
        : savedA_(video::workBufferA),
          savedAtlas_(video::atlasBuffer),
          savedB_(video::workBufferB),
          savedTarget_(video::renderTarget) {
        for (auto* block : {&a_, &atlas_, &b_, &target_}) {
            *block = std::make_unique<video::Block>();
            (*block)->fill(fill);
        }
        video::workBufferA = a_.get();
        video::atlasBuffer = atlas_.get();
        video::workBufferB = b_.get();
        video::renderTarget = target_.get();
    }
    ~ScopedWorkBlocks() {
        video::workBufferA = savedA_;
        video::atlasBuffer = savedAtlas_;
        video::workBufferB = savedB_;
        video::renderTarget = savedTarget_;
    }
    ScopedWorkBlocks(const ScopedWorkBlocks&) = delete;
    ScopedWorkBlocks& operator=(const ScopedWorkBlocks&) = delete;

    video::Block& distance() { return *a_; }  ///< workBufferA: the distance table
    video::Block& atlas() { return *atlas_; }
    video::Block& angle() { return *b_; }  ///< workBufferB: the angle table
    video::Block& target() { return *target_; }

    /// Fills the atlas with texels 1..255, each different from its row and column
    /// neighbours, so that a wrong texel or an unwritten pixel (0) shows.
    void patternAtlas() {
        for (std::size_t i = 0; i < atlas_->size(); ++i)
            (*atlas_)[i] = static_cast<std::uint8_t>(1 + (i * 37 + (i >> 8) * 101) % 255);
    }

  private:
    std::unique_ptr<video::Block> a_, atlas_, b_, target_;
    video::Block* savedA_;
    video::Block* savedAtlas_;
    video::Block* savedB_;
    video::Block* savedTarget_;
};

}  // namespace testing_blocks
