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
  switch (format) {
    case ORVEL_FORMAT_HTML:
      orvel_strbuf_setup(allocator, &writer->html.out, reserve);
      writer->html.options = options;
      writer->html.alt_text_image = nullptr;
      writer->out = &writer->html.out;
      return true;
    case ORVEL_FORMAT_XML:
      orvel_strbuf_setup(allocator, &writer->xml, reserve);
      writer->xml_indentation = 0;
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
      // line end is pending (it comes first).
      if (!writer->ended && renderer->break_point > 0 && renderer->pending_newlines == 0) return 0;
      if (length <= 0) return 0;
      if (text->settle != nullptr) length = text->settle(text, length);
      return length;
    }
  }
}

void drop_settled_output(document_writer *writer, int32_t length) {
  orvel_strbuf_drop_front(writer->out, length);
  if (writer->format != ORVEL_FORMAT_HTML && writer->format != ORVEL_FORMAT_XML) writer->text.renderer.break_point = 0;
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
