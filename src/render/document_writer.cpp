// SPDX-License-Identifier: MIT
// One driver over the five writers for output written a block at a time.
#include "render/document_writer.h"

#include "render/xml.h"
#include "tree/iter.h"
#include "tree/node.h"

namespace orvel {

bool setup_document_writer(document_writer *writer, orvel_format format, orvel_mem_allocator *allocator,
                           int options, int32_t width, int32_t reserve) {
  writer->format = format;
  writer->options = options;
  writer->skip_blocks = false;
  writer->ended = false;
  writer->write = nullptr;
  writer->context = nullptr;
  writer->stop = 0;
  writer->hand_on_size = 0;
  writer->hook = nullptr;
  writer->settled_before_fixes = 0;
  switch (format) {
    case ORVEL_FORMAT_HTML:
      orvel_strbuf_setup(allocator, &writer->html.out, reserve);
      writer->html.full = {};
      writer->html.options = options;
      writer->html.alt_text_image = nullptr;
      writer->out = &writer->html.out;
      return true;
    case ORVEL_FORMAT_XML:
      orvel_strbuf_setup(allocator, &writer->xml, reserve);
      writer->xml_indentation = 0;
      writer->xml_full = {};
      writer->out = &writer->xml;
      return true;
    case ORVEL_FORMAT_COMMONMARK:
      setup_commonmark_stream(&writer->text, allocator, options, width);
      break;
    case ORVEL_FORMAT_MAN:
      setup_man_stream(&writer->text, allocator, options, width);
      break;
    case ORVEL_FORMAT_LATEX:
      setup_latex_stream(&writer->text, allocator, options, width);
      break;
    default:
      return false;
  }
  writer->out = &writer->text.output;
  return true;
}

void begin_document(document_writer *writer, orvel_node *document) {
  switch (writer->format) {
    case ORVEL_FORMAT_HTML:
      break;  // a document writes nothing of its own in HTML
    case ORVEL_FORMAT_XML:
      append_xml_prologue(&writer->xml);
      append_element_start(&writer->xml, document, &writer->xml_indentation, writer->options);
      break;
    default: {
      orvel_renderer *renderer = &writer->text.renderer;
      writer->skip_blocks = !renderer->render_node(renderer, document, ORVEL_ITER_ENTER, writer->options);
      break;
    }
  }
}

void write_top_level_block(document_writer *writer, orvel_node *block) {
  switch (writer->format) {
    case ORVEL_FORMAT_HTML:
      write_html_subtree(&writer->html, block);
      break;
    case ORVEL_FORMAT_XML: {
      // The XML writer's events, within the block.
      orvel_node *node = block;
      orvel_event_type event = ORVEL_ITER_ENTER;
      for (;;) {
        if (event == ORVEL_ITER_ENTER) {
          append_element_start(&writer->xml, node, &writer->xml_indentation, writer->options);
          if (!node_type_is_leaf(node->type) && node->first_child != nullptr) {
            node = node->first_child;
            continue;
          }
          if (!node_type_is_leaf(node->type)) append_element_end(&writer->xml, node, &writer->xml_indentation);
        } else {
          append_element_end(&writer->xml, node, &writer->xml_indentation);
        }
        check_output_hook(&writer->xml_full, &writer->xml);
        if (node == block) break;
        if (node->next != nullptr) {
          node = node->next;
          event = ORVEL_ITER_ENTER;
        } else {
          node = node->parent;
          event = ORVEL_ITER_EXIT;
        }
      }
      break;
    }
    default:
      if (!writer->skip_blocks) render_text_subtree(&writer->text.renderer, block);
      break;
  }
}

void end_document(document_writer *writer, orvel_node *document) {
  writer->ended = true;
  switch (writer->format) {
    case ORVEL_FORMAT_HTML:
      break;
    case ORVEL_FORMAT_XML:
      append_element_end(&writer->xml, document, &writer->xml_indentation);
      break;
    default: {
      orvel_renderer *renderer = &writer->text.renderer;
      if (!writer->skip_blocks) renderer->render_node(renderer, document, ORVEL_ITER_EXIT, writer->options);
      end_text_output(renderer);
      break;
    }
  }
}

int32_t settle_output(document_writer *writer) {
  orvel_strbuf *out = writer->out;
  // Until the end, the last bytes stay: the HTML writer looks back at one
  // and the text writers at up to two to decide on line ends.
  int32_t length = writer->ended ? out->length : out->length - 2;
  switch (writer->format) {
    case ORVEL_FORMAT_XML:
      return out->length;
    case ORVEL_FORMAT_HTML:
      length = writer->ended ? out->length : out->length - 1;
      return length > 0 ? length : 0;
    default: {
      text_stream *text = &writer->text;
      orvel_renderer *renderer = &text->renderer;
      // Wrapping may still break the current line at break_point, unless a
      // line end is pending (it comes first): what lies before it is final.
      if (!writer->ended && renderer->break_point > 0 && renderer->pending_newlines == 0 &&
          length > renderer->break_point - 1) {
        length = renderer->break_point - 1;
      }
      if (length <= 0) return 0;
      // Positions past the settled bytes move back by their length before
      // the writer's fixes.
      writer->settled_before_fixes = length;
      if (text->settle != nullptr) length = text->settle(text, length);
      return length;
    }
  }
}

void drop_settled_output(document_writer *writer, int32_t length) {
  orvel_strbuf_drop_front(writer->out, length);
  if (writer->format != ORVEL_FORMAT_HTML && writer->format != ORVEL_FORMAT_XML) {
    // A break point that a pending line end will clear is dropped; one on
    // the current line moves with its bytes (settle_output left it > 0).
    orvel_renderer *renderer = &writer->text.renderer;
    int32_t moved = writer->settled_before_fixes;
    if (renderer->pending_newlines > 0 || renderer->break_point <= moved) {
      renderer->break_point = 0;
    } else {
      renderer->break_point -= moved;
    }
  }
}

void hand_on_output(document_writer *writer) {
  if (writer->write == nullptr) return;
  int32_t length = settle_output(writer);
  if (length <= 0) return;
  if (writer->stop == 0) {
    writer->stop = writer->write(reinterpret_cast<const char *>(writer->out->bytes), static_cast<size_t>(length),
                                 writer->context);
  }
  drop_settled_output(writer, length);
  // The next call waits until as much again has been written, so that
  // output that cannot settle yet is not looked at after every node.
  writer->hook->at = writer->out->length + writer->hand_on_size;
}

static void hand_on_from_hook(void *owner) { hand_on_output(static_cast<document_writer *>(owner)); }

void hand_output_to(document_writer *writer, orvel_write_fn write, void *context, int32_t hand_on_size) {
  writer->write = write;
  writer->context = context;
  writer->hand_on_size = hand_on_size;
  switch (writer->format) {
    case ORVEL_FORMAT_HTML:
      writer->hook = &writer->html.full;
      break;
    case ORVEL_FORMAT_XML:
      writer->hook = &writer->xml_full;
      break;
    default:
      writer->hook = &writer->text.renderer.full;
      break;
  }
  *writer->hook = {hand_on_size, hand_on_from_hook, writer};
}

void release_document_writer(document_writer *writer) {
  switch (writer->format) {
    case ORVEL_FORMAT_HTML:
      orvel_strbuf_release(&writer->html.out);
      break;
    case ORVEL_FORMAT_XML:
      orvel_strbuf_release(&writer->xml);
      break;
    default:
      release_text_stream(&writer->text);
      break;
  }
}

}  // namespace orvel
