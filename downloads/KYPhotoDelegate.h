#pragma once

class KYPhoto;

// Hears how a photo's background load ended; always called on the main thread.
class KYPhotoDelegate {
public:
    virtual ~KYPhotoDelegate() = default;
    virtual void photoDidFinishLoading(KYPhoto& photo) = 0;
    virtual void photoDidFailToLoad(KYPhoto& photo) = 0;
};
