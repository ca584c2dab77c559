/*
 * Declares the media classes by name, so that headers can hold pointers to them without their full
 * definitions.
 */
#pragma once

namespace media {

class DocumentInteractionController;
class DocumentInteractionControllerDelegate;
class DocumentPreviewController;
class PdfDocument;
class PdfPagesView;
class EpubBook;
class PrivateFolder;
class AudioSession;
class MoviePlayerController;
class MoviePlayerViewController;
class MoviePlayerView;
class MovieControlsOverlay;

}  // namespace media
