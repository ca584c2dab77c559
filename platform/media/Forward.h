#pragma once

namespace media {

class DocumentInteractionController;
class DocumentInteractionControllerDelegate;
class DocumentPreviewController;
class PdfDocument;
class PdfPagesView;
class EpubBook;
class PrivateFolder;

}  // namespace media
